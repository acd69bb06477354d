(define (problem blp) (:domain bl) (:objects a b c - block)
 (:init (ontable a) (on b a) (on c b) (handempty))
 (:goal (and (on a b) (on b c) (not (covered a)))))
