(define (problem ah1) (:domain ah) (:init (= (x) -64)) (:goal (done)))
