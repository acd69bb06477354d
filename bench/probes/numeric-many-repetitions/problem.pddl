(define (problem many1) (:domain many) (:init (= (x) 0)) (:goal (done)))
