(define (problem ad1) (:domain ad) (:init (= (x) 1)) (:goal (done)))
